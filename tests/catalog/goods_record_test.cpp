// goods record tests
