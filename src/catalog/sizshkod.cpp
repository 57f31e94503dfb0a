// Tf_sizshkod
