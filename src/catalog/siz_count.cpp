// Tf_siz_count
