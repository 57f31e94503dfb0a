// Tf_shkod
