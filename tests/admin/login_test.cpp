// login tests
