// Tf_firms
