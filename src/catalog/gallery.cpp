// Tf_gal
