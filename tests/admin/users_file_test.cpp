// users file tests
