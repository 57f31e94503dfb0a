// picker tests
