// Tf_ext_group
