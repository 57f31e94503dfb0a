// extra barcodes core
