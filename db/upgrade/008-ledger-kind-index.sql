/*
 * Upgrade step 8: the ledger's rows of one kind in one warehouse.
 * The reference balance's receipts and the goods report's movements of one
 * kind are read by warehouse, direction, document kind and date rather than
 * by a walk over every ledger row of the warehouse in the period.
 */

CREATE INDEX IDX_TOSTATOK_SKLAD_KIND_DATE ON TOSTATOK (FSCLAD, FKODOB, FCODEDOC, FDATE);
