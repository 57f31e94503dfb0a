/*
 * Upgrade step 6: the turnover reports.
 * The services of a period and a service's clients are read by the service
 * line's date rather than by a pass over every service line.
 */

CREATE INDEX IDX_TDDUSLUGA_DATE ON TDDUSLUGA (FDATE);
