// VorzoPgSearch: the driver of one index scan. At its first fetch or rescan
// it reads the index's stored configuration and meta page, makes the
// molecule or reaction search engine by the index type, lets it prepare the
// query of the scan keys and loads the dictionary; then it asks the engine
// for one hit per fetch.
#pragma once

#include "base/auto_ptr.h"
#include "base/exception.h"
#include "pg_core/vorzo_pg_index.h"
#include "pg_core/vorzo_pg_search_engine.h"

class VorzoPgSearch
{
public:
    TARVIC_DECLARE_ERROR(Error, tarvic::Exception, "vorzo search engine");

    explicit VorzoPgSearch(void* index_relation);
    ~VorzoPgSearch();

    VorzoPgSearch(const VorzoPgSearch&) = delete;
    VorzoPgSearch& operator=(const VorzoPgSearch&) = delete;

    // The next hit's heap tuple id into result (an ItemPointerData); false
    // when the search is exhausted.
    bool next(void* scan, void* result);
    // Prepares the query of the scan's (new) keys.
    void prepareRescan(void* scan);

private:
    void _initScanSearch();

    bool _initSearch;
    void* _scanDesc;
    VorzoPgIndex _bufferIndex;
    tarvic::AutoPtr<VorzoPgSearchEngine> _fetchEngine;
};
