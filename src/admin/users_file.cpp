// users file
