// Tf_proizv
