// extra barcodes tests
