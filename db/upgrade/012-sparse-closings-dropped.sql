/*
 * Upgrade step 12: the sparse month closings, filled out into TOSTATOK_CLOSE
 * by step 11, are no longer kept.
 */

DROP TABLE TOSTATOK_MONTH;
