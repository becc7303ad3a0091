/*
 * Maintains three summary tables from single results and answers figures from them. countResult
 * passes a result through three place levels; at each, countAt first settles whether the owner
 * joins or leaves, then adds the difference to a totals row. testFigures sums those rows back into
 * one set per level, while resultsAbove reads the counts per net. rebuildFigures refills all three
 * tables from the stored results. The statements build on one another, so callers need one
 * transaction around each change.
 */
#include "result_figures.h"

#include <functional>

namespace zenvor::server {

namespace {

// Every result of a test would update the same few rows, and each transaction
// holds its rows until it commits: the counts are spread over shards, chosen by
// the result's owner, so that concurrent results mostly touch different rows.
// A reading sums a test's shards.
constexpr std::size_t kShards = 32;

// Owner and test decide the shard, so one result uses the same shard number, 0 to 31, at all its
// levels.
int shardOf(const Counted& r) { return static_cast<int>(std::hash<std::string>{}(r.ownerUid + '\n' + r.sid) % kShards); }

// Level 0 is the whole test, 1 a province, 2 a district of it; the places a
// level does not use are empty.
struct Level {
    int level;
    std::string il;
    std::string ilce;
};

void countAt(sql::Connection& c, const Counted& r, const Level& at, int delta) {
    bool newcomer = false, gone = false;
    // The returned count is 1 only when the owner's row was just created. An owner's second result
    // at the same place returns 2 and leaves the number of participants alone.
    if (delta > 0) {
        newcomer = c.run("INSERT INTO result_participants(sid, level, il, ilce, owner_uid, results)"
                         " VALUES(?1, ?2, ?3, ?4, ?5, 1) ON CONFLICT(sid, level, il, ilce, owner_uid)"
                         " DO UPDATE SET results = result_participants.results + 1 RETURNING results",
                         {r.sid, at.level, at.il, at.ilce, r.ownerUid})
                       .integer(0, 0) == 1;
    } else {
        sql::Rows left = c.run("UPDATE result_participants SET results = results - 1"
                               " WHERE sid = ?1 AND level = ?2 AND il = ?3 AND ilce = ?4 AND owner_uid = ?5"
                               " RETURNING results",
                               {r.sid, at.level, at.il, at.ilce, r.ownerUid});
        // An owner whose count reaches zero loses the row, so a later result makes them a newcomer
        // again. If no row matched, the participants stay unchanged.
        gone = !left.empty() && left.integer(0, 0) <= 0;
        if (gone)
            c.run("DELETE FROM result_participants"
                  " WHERE sid = ?1 AND level = ?2 AND il = ?3 AND ilce = ?4 AND owner_uid = ?5",
                  {r.sid, at.level, at.il, at.ilce, r.ownerUid});
    }
    const int participants = newcomer ? 1 : gone ? -1 : 0;
    // Taking away adds negative amounts: a net of 12.25 changes the sum by -12.25. One shard's row
    // may fall below zero, since only the sum over a test's shards has to be right.
    c.run("INSERT INTO result_totals(sid, level, il, ilce, shard, results, net_sum, participants)"
          " VALUES(?1, ?2, ?3, ?4, ?8, ?5, ?6, ?7) ON CONFLICT(sid, level, il, ilce, shard) DO UPDATE SET"
          " results = result_totals.results + ?5, net_sum = result_totals.net_sum + ?6,"
          " participants = result_totals.participants + ?7",
          {r.sid, at.level, at.il, at.ilce, delta, delta * r.net, participants, shardOf(r)});
}

// Finds the row by its level because UNION ALL promises no order.
PlaceFigures readFigures(const sql::Rows& rows, int level) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows.integer(i, 0) == level) {
            PlaceFigures f{rows.integer(i, 1), rows.real(i, 2), rows.integer(i, 3)};
            if (f.results <= 0) return {};  // every result taken away: no sum left over from rounding
            return f;
        }
    return {};
}

}  // namespace

void countResult(sql::Connection& c, const Counted& r, int delta) {
    // The level number keeps the whole test apart from a province stored with an empty name, whose
    // place columns look the same.
    for (const Level& at : {Level{0, "", ""}, Level{1, r.il, ""}, Level{2, r.il, r.ilce}}) countAt(c, r, at, delta);
    c.run("INSERT INTO result_nets(sid, net, shard, results) VALUES(?1, ?2, ?4, ?3)"
          " ON CONFLICT(sid, net, shard) DO UPDATE SET results = result_nets.results + ?3",
          {r.sid, r.net, delta, shardOf(r)});
    if (delta < 0)
        c.run("DELETE FROM result_nets WHERE sid = ?1 AND net = ?2 AND shard = ?3 AND results <= 0",
              {r.sid, r.net, shardOf(r)});
}

TestFigures testFigures(sql::Connection& c, const std::string& sid, const std::string& il, const std::string& ilce) {
    // The level goes into the text twice, as the column that labels the row and as the filter. It
    // comes from the literals below, while outside values stay parameters.
    auto at = [](const char* level) {
        return std::string("SELECT ") + level +
               ", SUM(results), SUM(net_sum), SUM(participants) FROM result_totals WHERE sid = ?1 AND level = " +
               level;
    };
    sql::Rows rows = c.run(at("0") + " AND il = '' AND ilce = '' UNION ALL " + at("1") +
                               " AND il = ?2 AND ilce = '' UNION ALL " + at("2") + " AND il = ?2 AND ilce = ?3",
                           {sid, il, ilce});
    return {readFigures(rows, 0), readFigures(rows, 1), readFigures(rows, 2)};
}

void rebuildFigures(sql::Connection& c) {
    for (const char* table : {"result_totals", "result_participants", "result_nets"})
        c.run(std::string("DELETE FROM ") + table);
    // Both arrays are read with the same index: the first gives the level and place columns, the
    // second the matching grouping.
    constexpr const char* kLevels[] = {"0, '', ''", "1, il, ''", "2, il, ilce"};
    constexpr const char* kGroups[] = {"sid", "sid, il", "sid, il, ilce"};
    for (int l = 0; l < 3; ++l) {
        c.run(std::string("INSERT INTO result_participants(sid, level, il, ilce, owner_uid, results) SELECT sid, ") +
              kLevels[l] + ", owner_uid, COUNT(*) FROM results GROUP BY " + kGroups[l] + ", owner_uid");
        // Participants are counted distinctly per place. An owner with three results in two
        // districts of one province counts once for the province and once in each district. All
        // goes to shard 0, which readers sum like any other.
        c.run(std::string("INSERT INTO result_totals(sid, level, il, ilce, shard, results, net_sum, participants)"
                          " SELECT sid, ") +
              kLevels[l] + ", 0, COUNT(*), SUM(net), COUNT(DISTINCT owner_uid) FROM results GROUP BY " + kGroups[l]);
    }
    c.run("INSERT INTO result_nets(sid, net, shard, results) SELECT sid, net, 0, COUNT(*) FROM results"
          " GROUP BY sid, net");
}

// Equal nets are not counted: with nets 10, 10 and 8, asking for 8 gives 2 and asking for 10 gives
// 0. COALESCE turns the null sum of no rows into 0.
std::int64_t resultsAbove(sql::Connection& c, const std::string& sid, double net) {
    return c.run("SELECT COALESCE(SUM(results), 0) FROM result_nets WHERE sid = ?1 AND net > ?2", {sid, net})
        .integer(0, 0);
}

}  // namespace zenvor::server
