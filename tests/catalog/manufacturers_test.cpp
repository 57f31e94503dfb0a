// manufacturers tests
