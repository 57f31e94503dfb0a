// ean13
