// search tests
