// info tests
