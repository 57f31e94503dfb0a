// goods record
