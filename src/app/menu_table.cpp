// menu table
