// pictures and sizes tests
