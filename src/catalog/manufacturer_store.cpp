// manufacturers core
