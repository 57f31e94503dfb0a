// Tf_post
