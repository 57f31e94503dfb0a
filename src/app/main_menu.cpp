// main menu
