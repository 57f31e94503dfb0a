// Tf_newpost
