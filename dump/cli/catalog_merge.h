// zorvi-dump --merge-catalog OUT SHARD...: the catalogs of the shards of a
// collection put into one, each shard's files and entries as they are, so
// that OUT holds what one run over all the shards' paths would.
#pragma once

struct DUMPOPTIONS;

// Merges the operands, catalogs, into opt.catalog.strPath, made when
// missing; gives the exit status.
int RunMergeCatalog(const DUMPOPTIONS& opt, int fdOut, int fdErr);
