// goods card tests
