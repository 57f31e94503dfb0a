// main menu tests
