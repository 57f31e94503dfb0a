// counterparties
