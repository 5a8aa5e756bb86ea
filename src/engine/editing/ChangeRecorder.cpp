/*
 * Collects a document's mutations into batches of encoded change records and hands closed batches
 * to the attached change logs. open and close nest through m_depth. mutated and add append records
 * to the batch that the outermost open started, or make a one-change batch when none is open. A
 * child removal waits in m_removal until the next mutation, which either turns it into a move or
 * settles it as a NodeRemove record. The outermost close queues the batch in m_waiting, and
 * deliver drains that queue into each enabled log before telling the sinks.
 */
#include "engine/editing/ChangeRecorder.h"

#include "engine/Verify.h"
#include "engine/css/StyleSheet.h"
#include "engine/dom/Document.h"
#include "engine/editing/ChangeRecord.h"

namespace mirevo::engine {

ChangeRecorder::~ChangeRecorder() { detachLogs(); }

void ChangeRecorder::open(ChangeOrigin origin)
{
    // Only the outermost open starts a batch: it fixes the origin for all its records and clears
    // what the previous batch left; nested opens just count.
    if (m_depth++ == 0) {
        m_origin = origin;
        m_records.clear();
        m_batchChanged = false;
    }
}

void ChangeRecorder::close()
{
    MIREVO_VERIFY(m_depth > 0, "B1: a change batch is closed only while one is open",
                  QStringLiteral("close() at depth %1").arg(m_depth));
    // An unbalanced close is reported by the check above, and returning here keeps the depth from
    // going below zero.
    if (m_depth == 0)
        return;
    // Settled before the depth drops, so a pending removal lands in this batch and not in the next
    // one.
    if (m_depth == 1)
        settleRemoval();
    if (--m_depth > 0)
        return;
    // Replayed batches never count as user changes; a changed batch counts even when no log wanted
    // its records.
    if (m_batchChanged && m_origin != ChangeOrigin::Replay)
        m_changedSinceLoad = true;
    if (m_records.empty())
        return;
    m_waiting.push_back({m_origin, std::move(m_records)});
    m_records.clear();
    deliver();
}

void ChangeRecorder::deliver()
{
    // A batch closed by a sink while sinks are being told joins m_waiting and is taken by the loop
    // below, not delivered in a nested call.
    if (m_delivering)
        return;
    m_delivering = true;
    while (!m_waiting.empty()) {
        Batch batch = std::move(m_waiting.front());
        m_waiting.pop_front();
        // A copy, since a sink may create or forget logs while it runs.
        const std::vector<ChangeLog *> logs = m_logs;
        // Every enabled log gets the records before any sink hears, so a sink that reads another
        // log finds the batch there too.
        for (ChangeLog *log : logs) {
            if (!log->m_enabled)
                continue;
            for (const QByteArray &r : batch.records)
                log->m_queue.push_back(r);
            log->m_lastOrigin = batch.origin;
        }
        for (ChangeLog *log : logs) {
            // A sink may have dropped another log meanwhile.
            if (std::find(m_logs.begin(), m_logs.end(), log) == m_logs.end())
                continue;
            if (log->m_enabled && log->m_sink)
                log->m_sink->changesRecorded(log);
        }
    }
    m_delivering = false;
}

void ChangeRecorder::settleRemoval()
{
    if (!m_removal.node)
        return;
    // The node is encoded only now; mutated settles a pending removal before recording any other
    // change, so its content is still as it was when taken out.
    m_records.push_back(ChangeRecord::nodeChange(ChangeRecord::NodeRemove, m_removal.origin, m_removal.parent,
                                                 m_removal.countBefore, m_removal.index, m_removal.node));
    m_removal.node = nullptr;
}

void ChangeRecorder::add(QByteArray record)
{
    // With recording suspended or no log attached, nothing is encoded or held.
    if (!wantsRecords())
        return;
    // The pending removal is written first, so the records keep the order of the changes.
    settleRemoval();
    // A record arriving with no batch open becomes a batch of its own.
    const bool single = m_depth == 0;
    if (single)
        open(ChangeOrigin::ProgramWrite);
    m_records.push_back(std::move(record));
    if (single)
        close();
}

void ChangeRecorder::mutated(const MutationRecord &r)
{
    using namespace ChangeRecord;
    // The cache keeps its path only when the cached node is itself the parent whose children
    // changed; any other change of a child list may shift it.
    if (r.type == MutationRecord::ChildInserted || r.type == MutationRecord::ChildRemoved)
        m_paths.childrenChanged(r.parent);
    else if (r.type == MutationRecord::StyleSheetChanged)
        m_paths.forget(); // the sheet may have rewritten its element's children
    // Changes of nodes outside the tree (a fragment being built) are not
    // changes of the document.
    // A node taken out is written as it was before anything else changes.
    if (r.type != MutationRecord::ChildInserted || r.node != m_removal.node)
        settleRemoval();
    // Child changes are placed by their parent's path, all other changes by the changed node's own
    // path.
    const Node *target = r.type == MutationRecord::ChildInserted || r.type == MutationRecord::ChildRemoved
        ? static_cast<const Node *>(r.parent) : r.node;
    // A change of one rule is recorded as such; the sheet's text is read
    // (and so brought up to date) only for other changes.
    QString sheetText;
    if (r.type == MutationRecord::StyleSheetChanged && r.element && r.ruleIndex < 0)
        sheetText = r.element->textContent();
    if (!target)
        return;
    Path path;
    if (!pathOf(target, path, &m_paths))
        return;
    const bool single = m_depth == 0;
    if (single)
        open(ChangeOrigin::ProgramWrite);
    // Set even when no records are wanted, so changedSinceLoad still sees the change.
    m_batchChanged = true;
    if (wantsRecords() && !r.run.isEmpty()) {
        // A run from another document: the records of its nodes inserted or
        // removed one after another (none of them was taken out here).
        settleRemoval();
        const int count = int(r.run.size());
        const int now = r.parent->childNodeCount();
        if (r.type == MutationRecord::ChildInserted) {
            // Indices count up from r.node's index: with 2 children before and 3 inserted at index
            // 1, now is 5 and the records read counts 2, 3, 4 at indices 1, 2, 3, each describing
            // the tree after the one before.
            const int index = r.node->indexInParent();
            for (int k = 0; k < count; ++k)
                m_records.push_back(nodeChange(NodeInsert, m_origin, path, now - count + k, index + k, r.run[k]));
        } else {
            // All removals share one index, each taking out the node the previous one left there:
            // with 3 of 5 children removed, now is 2 and the counts read 5, 4, 3.
            const int index = r.previousSibling ? r.previousSibling->indexInParent() + 1 : 0;
            for (int k = 0; k < count; ++k)
                m_records.push_back(nodeChange(NodeRemove, m_origin, path, now + count - k, index, r.run[k]));
        }
    } else if (wantsRecords()) {
        const ChangeOrigin o = m_origin;
        // The removed node put back: one move record from its stored place to where it sits now,
        // with no copy of its content.
        if (r.type == MutationRecord::ChildInserted && m_removal.node == r.node) {
            m_records.push_back(nodeMove(o, m_removal.parent, m_removal.index, path, r.node->indexInParent(), r.node));
            m_removal.node = nullptr;
            if (single)
                close();
            return;
        }
        settleRemoval();
        switch (r.type) {
        case MutationRecord::TextChanged: {
            const QString &now = r.node->isText() ? static_cast<const Text *>(r.node)->data()
                                                  : static_cast<const Comment *>(r.node)->data();
            // Old text "hello" with offset 1, 3 removed and 1 inserted giving "hXo" records length
            // 5, removed "ell" and inserted "X".
            m_records.push_back(textSplice(o, path, int(r.oldValue.size()), r.spliceOffset,
                                           r.oldValue.mid(r.spliceOffset, r.removedCount),
                                           now.mid(r.spliceOffset, r.insertedCount)));
            break;
        }
        case MutationRecord::ChildInserted:
            // The child count before is the count now, less the one inserted.
            m_records.push_back(
                nodeChange(NodeInsert, o, path, r.parent->childNodeCount() - 1, r.node->indexInParent(), r.node));
            break;
        case MutationRecord::ChildRemoved:
            // Not recorded yet, since the next mutation may put this node back and make a move;
            // the index comes from the previous sibling because the node has already left, and the
            // count before adds it back.
            m_removal.node = r.node;
            m_removal.parent = path;
            m_removal.index = r.previousSibling ? r.previousSibling->indexInParent() + 1 : 0;
            m_removal.origin = o;
            m_removal.countBefore = r.parent->childNodeCount() + 1;
            break;
        case MutationRecord::AttributeChanged: {
            // A null value now means the attribute was taken out, recorded as has-after false.
            const QString *now = r.element->attributeValue(r.name);
            m_records.push_back(attribute(o, path, r.attributeIndex, r.name, r.hadOldValue, r.oldValue, now != nullptr,
                                          now ? *now : QString()));
            break;
        }
        case MutationRecord::StyleSheetChanged:
            // A rule index marks a change of one rule: an appended or removed rule becomes a
            // RuleAdd, an edited one a RuleText only when its text differs; without an index the
            // whole sheet text is compared with its old source.
            if (r.ruleIndex >= 0 && r.appendedRule) {
                m_records.push_back(ruleAdd(o, path, true, r.ruleIndex, r.appendedRule->selectorText(),
                                            r.appendedRule->cssText()));
            } else if (r.ruleIndex >= 0 && r.removedRule) {
                m_records.push_back(ruleAdd(o, path, false, r.ruleIndex, r.removedRule->selectorText(),
                                            r.removedRule->cssText()));
            } else if (r.ruleIndex >= 0 && r.rule) {
                const QString now = r.rule->cssText();
                if (now != r.oldValue)
                    m_records.push_back(ruleText(o, path, r.ruleIndex, r.rule->selectorText(), r.oldValue, now));
            } else if (sheetText != r.oldSheetSource) {
                // A rewrite that gives the same text changes nothing to replay.
                m_records.push_back(styleText(o, path, r.oldSheetSource, sheetText));
            }
            break;
        }
    }
    if (single)
        close();
}

void ChangeRecorder::nodesLeaving(const Node *root)
{
    // Paths cached below the leaving subtree would no longer lead anywhere in this document.
    m_paths.forget();
    if (m_removal.node && root->contains(m_removal.node))
        settleRemoval();
}

void ChangeRecorder::reloaded()
{
    // The pending removal, cached path and records describe the old tree; the depth is left alone
    // so an open batch still closes normally.
    m_removal.node = nullptr;
    m_paths.forget();
    m_records.clear();
    m_changedSinceLoad = false;
}

ChangeLog *ChangeRecorder::createLog(MarkupServices *services, ChangeSink *sink)
{
    auto *log = new ChangeLog(services, sink);
    // The recorder keeps only the pointer; forget or detachLogs takes it out of the list.
    m_logs.push_back(log);
    return log;
}

void ChangeRecorder::forget(ChangeLog *log) { std::erase(m_logs, log); }

void ChangeRecorder::detachLogs()
{
    // Each log is cut off from its services before the list is cleared, as happens when the
    // recorder is destroyed.
    for (ChangeLog *log : m_logs)
        log->m_services = nullptr;
    m_logs.clear();
}

bool ChangeRecorder::checkRules(QString *why) const
{
    const auto broken = [why](const char *rule) {
        if (why)
            *why = QString::fromLatin1(rule);
        return false;
    };
    if (m_depth < 0)
        return broken("B1: batch depth below zero");
    if (m_depth == 0 && (!m_records.empty() || m_removal.node))
        return broken("B4: records outside an open batch");
    if (!m_delivering && !m_waiting.empty())
        return broken("B5: a closed batch was not delivered");
    for (const QByteArray &r : m_records)
        if (ChangeRecord::originOf(r) != m_origin && r.size() > 2 && r[2] != char(ChangeRecord::Selection))
            return broken("B2: a record of another origin in the batch");
    if (m_suspended < 0)
        return broken("B6: suspension count below zero");
    return true;
}

} // namespace mirevo::engine
