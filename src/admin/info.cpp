// info
