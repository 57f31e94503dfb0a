// please wait
