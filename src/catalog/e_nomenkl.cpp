// Tf_e_nom
