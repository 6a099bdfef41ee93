// Real engines and a real account client against the local account service, faced with what a
// faulty or hostile computer, a racing writer or a broken answer can do.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';

import { APP_ID } from '../account/testing/accountTestbed';
import { createNote } from '../notes/model';
import { BlobBackend, jsonRequest, type SyncRequester } from './backends';
import { encodeRecord } from './records';
import { NotesSyncEngine } from './engine';
import { UNEXPECTED_ANSWER } from './syncHttp';
import { ManualClock, MemoryNotes, MemoryStorage } from './testing/engineFakes';
import { MALFORMED_INK, sealedBlob, sealedRecord } from './testing/hostilePeer';
import { SyncTestbed } from './testing/syncTestbed';

const bed = new SyncTestbed();
const RECORDS_PATH = `/api/records/${APP_ID}`;
const SETTINGS_PATH = `/api/settings/${APP_ID}`;

beforeAll(() => bed.start());
afterAll(() => bed.stop());
beforeEach(() => bed.signIn());

// One computer: its own note store, storage and engine, asking through `requester`.
function computer(requester: SyncRequester = bed.client) {
  const notes = new MemoryNotes();
  const engine = new NotesSyncEngine({
    notes,
    account: bed.syncAccount(requester),
    storage: new MemoryStorage(),
    timers: new ManualClock(),
  });
  const ids = () => [...notes.notes.keys()].sort();
  return { notes, engine, ids };
}

const note = (id: string, updatedAt = 1000) => createNote({ id, html: id, createdAt: 1, updatedAt });
const BAD_INK = [{ color: '#222', size: 2, points: [null] }];

function useBlobMode(): void {
  bed.service.controls.failNext({ status: 404, path: '/api/records/', count: 'all' });
}

describe('a note that the model cannot use', () => {
  it('is skipped and counted in records mode; the rest syncs, and a readable version later replaces it', async () => {
    const writer = computer();
    await writer.notes.save(note('n1'));
    await writer.engine.syncNow(true);
    const bad = await sealedRecord(bed.context, 'bad', 2000, { ...note('bad', 2000), strokes: BAD_INK });
    await bed.client.request(RECORDS_PATH, jsonRequest('POST', { records: [bad] }));
    await writer.notes.save(note('n2'));
    await writer.engine.syncNow(true);

    const reader = computer();
    await reader.engine.syncNow(true);
    expect(reader.engine.getInfo()).toMatchObject({ status: 'synced', pending: 0, unreadable: 1 });
    expect(reader.ids()).toEqual(['n1', 'n2']);
    // The cursor moved past it: another pass reads nothing new and still counts it.
    await reader.engine.syncNow(true);
    expect(reader.engine.getInfo()).toMatchObject({ status: 'synced', unreadable: 1 });

    const fixed = await encodeRecord(bed.context, { id: 'bad', updatedAt: 3000, deleted: false, note: note('bad') });
    await bed.client.request(RECORDS_PATH, jsonRequest('POST', { records: [fixed] }));
    await reader.engine.syncNow(true);
    expect(reader.engine.getInfo().status).toBe('synced');
    expect(reader.engine.getInfo().unreadable).toBeUndefined();
    expect(reader.ids()).toEqual(['bad', 'n1', 'n2']);
  });

  it.each(MALFORMED_INK)('with ink of %s is skipped and counted in blob mode', async (_name, strokes) => {
    useBlobMode();
    const data = await sealedBlob(bed.context, {
      n1: { updatedAt: 1000, note: note('n1') },
      bad: { updatedAt: 2000, note: { ...note('bad', 2000), strokes } },
    });
    await bed.client.request(SETTINGS_PATH, jsonRequest('PUT', { data }));
    const reader = computer();
    await reader.engine.syncNow(true);
    expect(reader.engine.getInfo()).toMatchObject({ status: 'synced', mode: 'limited', unreadable: 1 });
    expect(reader.ids()).toEqual(['n1']);
  });
});

describe('blob mode with interleaved writers', () => {
  it('sends again a note that a racing write removed from the object', async () => {
    useBlobMode();
    let held: (() => void) | null = null;
    let holding: (() => void) | null = null;
    const putHeld = new Promise<void>((resolve) => (holding = resolve));
    // A's write waits, after its read, until B has made a whole pass.
    const slowWriter: SyncRequester = {
      request: async (path, options) => {
        if (options?.method === 'PUT' && holding) {
          const release = new Promise<void>((resolve) => (held = resolve));
          holding();
          holding = null;
          await release;
        }
        return bed.client.request(path, options);
      },
    };
    const a = computer(slowWriter);
    const b = computer();
    await a.notes.save(note('a1'));
    const first = a.engine.syncNow(true);
    await putHeld;
    await b.notes.save(note('nB'));
    await b.engine.syncNow(true);
    held!();
    await first;
    expect([...(await new BlobBackend(bed.client, bed.context).read()).keys()]).toEqual(['a1']);
    expect(b.engine.getInfo()).toMatchObject({ status: 'synced', pending: 0 });

    await b.engine.syncNow(true);
    await a.engine.syncNow(true);
    expect([...(await new BlobBackend(bed.client, bed.context).read()).keys()].sort()).toEqual(['a1', 'nB']);
    expect(a.ids()).toEqual(['a1', 'nB']);
    expect(b.ids()).toEqual(['a1', 'nB']);
  });
});

describe('a push answered without results', () => {
  it('is a failed push: nothing counts as sent, and the next pass sends it all', async () => {
    // The service answers every push with an empty ok and stores nothing.
    bed.service.controls.failNext({ status: 200, path: RECORDS_PATH, method: 'POST', count: 'all' });
    const side = computer();
    for (let i = 0; i < 60; i++) await side.notes.save(note(`n${i}`));
    await side.engine.syncNow(true);
    expect(side.engine.getInfo()).toMatchObject({ status: 'error', message: UNEXPECTED_ANSWER, pending: 60 });
    expect(bed.service.controls.records(APP_ID)).toHaveLength(0);

    bed.service.controls.clearFailures();
    await side.engine.syncNow(true);
    expect(side.engine.getInfo()).toMatchObject({ status: 'synced', pending: 0 });
    expect(bed.service.controls.records(APP_ID)).toHaveLength(60);
  });
});

describe('edits made in turn', () => {
  it.each(['records', 'blob'])('make no conflict copy when each computer has synced first (%s)', async (mode) => {
    if (mode === 'blob') useBlobMode();
    const sides = [computer(), computer(), computer()];
    await sides[0]!.notes.save(note('n'));
    for (let turn = 0; turn < 9; turn++) {
      const side = sides[turn % 3]!;
      await side.engine.syncNow(true);
      const current = side.notes.notes.get('n')!;
      await side.notes.save({ ...current, html: `turn ${turn}`, updatedAt: current.updatedAt + 1 });
      await side.engine.syncNow(true);
    }
    for (const side of [...sides, ...sides]) await side.engine.syncNow(true);
    for (const side of sides) {
      expect(side.ids()).toEqual(['n']);
      expect(side.notes.notes.get('n')!.html).toBe('turn 8');
    }
  });
});
