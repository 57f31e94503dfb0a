/*
 * Upgrade step 13: the sales journal sorted by "Основание".
 * The basis lies in the sale's header: a page in its order walks the
 * headers' (FOSN, FID) index, both ways, each header's journal rows joined
 * and checked on the way, rather than a sort of the whole period's rows.
 */

CREATE INDEX IDX_TDRASCHOD_OSN_ID ON TDRASCHOD (FOSN, FID);
CREATE DESCENDING INDEX IDX_TDRASCHOD_OSN_ID_DESC ON TDRASCHOD (FOSN, FID);
