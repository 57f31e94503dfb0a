// caller codes
