// firms tests
