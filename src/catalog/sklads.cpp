// Tf_sklad
