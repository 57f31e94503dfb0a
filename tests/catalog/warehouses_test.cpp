// warehouse tests
