/*
 * Upgrade step 5: the service sale window's lists read a page at a time.
 * A firm's services by name or by price and the clients by name are walks of
 * an index, the key breaking ties, so that the window shows its first page
 * without reading every service and client.
 */

CREATE INDEX IDX_TUSLUGA_FIRM_DESCR_ID ON TUSLUGA (FFIRM, FDESCR, FID);
CREATE INDEX IDX_TUSLUGA_FIRM_CENA_ID ON TUSLUGA (FFIRM, FCENA, FID);
CREATE INDEX IDX_TVIP_SHORTNAME_ID ON TVIP (FSHORTNAME, FID);
