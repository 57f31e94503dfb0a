// sizes core
