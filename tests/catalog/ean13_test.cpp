// ean13 tests
