import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { strFromU8, strToU8, unzipSync, zipSync, type Zippable } from 'fflate';
import { afterEach, describe, expect, it } from 'vitest';

import { createNote, type Note } from '../notes/model';
import { NoteFileError } from './noteFileError';
import { buildNoteFile, MAX_NOTE_FILE_BYTES, parseNoteFile } from './noteFileFormat';

const note = (id: string, fields: Partial<Note> = {}): Note =>
  createNote({ id, createdAt: 1, updatedAt: 2, ...fields });

const MANIFEST = {
  format: 'quillet',
  version: 1,
  minor: 0,
  appVersion: '0.1.4',
  createdAt: 1,
  kind: 'note',
  noteCount: 1,
};

// An archive of the given entries; a value that is not a text is written as JSON.
function archive(entries: Record<string, unknown>): Uint8Array {
  const files: Zippable = {};
  for (const [name, value] of Object.entries(entries)) {
    files[name] = strToU8(typeof value === 'string' ? value : JSON.stringify(value));
  }
  return zipSync(files);
}

const withManifest = (manifest: unknown, notes: unknown = { notes: [{ id: 'a' }] }) =>
  archive({ 'manifest.json': manifest, 'notes.json': notes });

const u16 = (bytes: Uint8Array, at: number) => bytes[at]! | (bytes[at + 1]! << 8);
const u32 = (bytes: Uint8Array, at: number) => (u16(bytes, at) | (u16(bytes, at + 2) << 16)) >>> 0;

describe('buildNoteFile', () => {
  it('writes the manifest with an indent of one and the notes compact', () => {
    const notes = [note('a', { html: '<b>hé</b>' })];
    const entries = unzipSync(buildNoteFile(notes, undefined, 1234));
    expect(Object.keys(entries)).toEqual(['manifest.json', 'notes.json']);
    expect(strFromU8(entries['manifest.json']!)).toBe(
      '{\n "format": "quillet",\n "version": 1,\n "minor": 0,\n "appVersion": "0.1.4",\n' +
        ' "createdAt": 1234,\n "kind": "note",\n "noteCount": 1\n}',
    );
    expect(strFromU8(entries['notes.json']!)).toBe(JSON.stringify({ notes }));
  });

  it.each<[string, number, string | undefined, object]>([
    ['one note', 1, undefined, { kind: 'note', noteCount: 1 }],
    ['two notes', 2, '', { kind: 'board', noteCount: 2 }],
    ['a title', 3, '#work', { kind: 'board', noteCount: 3, title: '#work' }],
  ])('manifest for %s', (_name, count, title, expected) => {
    const notes = Array.from({ length: count }, (_, i) => note(`n${i}`));
    const manifest = JSON.parse(strFromU8(unzipSync(buildNoteFile(notes, title))['manifest.json']!));
    expect(manifest).toEqual({ ...MANIFEST, createdAt: expect.any(Number), ...expected });
  });

  it('refuses an empty list', () => {
    expect(() => buildNoteFile([])).toThrow(new NoteFileError('There are no notes to export.'));
  });

  describe('archive layout', () => {
    const zoneBefore = process.env.TZ;
    afterEach(() => {
      process.env.TZ = zoneBefore;
    });

    // Reads every header of the archive by hand, as the ZIP format lays them out.
    function headers(bytes: Uint8Array) {
      const end = bytes.length - 22;
      expect(u32(bytes, end)).toBe(0x06054b50);
      const count = u16(bytes, end + 10);
      const centralSize = u32(bytes, end + 12);
      const centralAt = u32(bytes, end + 16);
      const entries = [];
      let at = centralAt;
      for (let i = 0; i < count; i++) {
        expect(u32(bytes, at)).toBe(0x02014b50);
        const nameLength = u16(bytes, at + 28);
        const local = u32(bytes, at + 42);
        expect(u32(bytes, local)).toBe(0x04034b50);
        entries.push({
          name: strFromU8(bytes.subarray(at + 46, at + 46 + nameLength)),
          central: {
            madeBy: u16(bytes, at + 4),
            needed: u16(bytes, at + 6),
            flags: u16(bytes, at + 8),
            method: u16(bytes, at + 10),
            time: u16(bytes, at + 12),
            date: u16(bytes, at + 14),
            extra: u16(bytes, at + 30),
            comment: u16(bytes, at + 32),
            disk: u16(bytes, at + 34),
            internal: u16(bytes, at + 36),
            external: u32(bytes, at + 38),
          },
          local: {
            at: local,
            needed: u16(bytes, local + 4),
            flags: u16(bytes, local + 6),
            method: u16(bytes, local + 8),
            time: u16(bytes, local + 10),
            date: u16(bytes, local + 12),
            extra: u16(bytes, local + 28),
          },
        });
        at += 46 + nameLength + u16(bytes, at + 30) + u16(bytes, at + 32);
      }
      expect(at).toBe(centralAt + centralSize);
      const eocd = {
        disk: u16(bytes, end + 4),
        centralDisk: u16(bytes, end + 6),
        onDisk: u16(bytes, end + 8),
        total: count,
        comment: u16(bytes, end + 20),
      };
      return { entries, eocd, centralAt };
    }

    it.each(['UTC', 'Pacific/Kiritimati', 'America/Los_Angeles'])('has the fixed header fields in %s', (zone) => {
      process.env.TZ = zone;
      const bytes = buildNoteFile([note('a'), note('b')]);
      const { entries, eocd, centralAt } = headers(bytes);
      expect(entries.map((entry) => entry.name)).toEqual(['manifest.json', 'notes.json']);
      expect(entries[0]!.local.at).toBe(0);
      expect(entries[1]!.local.at).toBeGreaterThan(0);
      expect(entries[1]!.local.at).toBeLessThan(centralAt);
      const common = { needed: 20, flags: 0, method: 8, time: 0x0000, date: 0x5c21, extra: 0 };
      for (const entry of entries) {
        expect(entry.local).toEqual({ at: entry.local.at, ...common });
        expect(entry.central).toEqual({ ...common, madeBy: 20, comment: 0, disk: 0, internal: 0, external: 0 });
      }
      expect(eocd).toEqual({ disk: 0, centralDisk: 0, onDisk: 2, total: 2, comment: 0 });
    });

    it('opens with an independent ZIP reader, manifest first', () => {
      const folder = mkdtempSync(join(tmpdir(), 'quillet-zip-'));
      try {
        const path = join(folder, 'notes.quillet');
        const notes = [note('a', { html: 'x'.repeat(2000), tags: ['é'] }), note('b')];
        writeFileSync(path, buildNoteFile(notes, 'Trip'));
        const script = [
          'import json, sys, zipfile',
          'with zipfile.ZipFile(sys.argv[1]) as z:',
          '    assert z.testzip() is None',
          '    infos = [[i.filename, list(i.date_time), i.compress_type] for i in z.infolist()]',
          '    print(json.dumps({"infos": infos, "notes": json.loads(z.read("notes.json"))}))',
        ].join('\n');
        const out = JSON.parse(execFileSync('python3', ['-c', script, path], { encoding: 'utf8' }));
        expect(out.infos).toEqual([
          ['manifest.json', [2026, 1, 1, 0, 0, 0], 8],
          ['notes.json', [2026, 1, 1, 0, 0, 0], 8],
        ]);
        expect(out.notes).toEqual({ notes });
      } finally {
        rmSync(folder, { recursive: true, force: true });
      }
      // Starting the other reader's interpreter can take seconds on a loaded machine.
    }, 30_000);
  });
});

describe('parseNoteFile', () => {
  const newer = (by: string) =>
    `This file was made by a newer Quillet${by} and uses a format this version can't read. ` +
    'Update Quillet and try again.';

  it.each<[string, Uint8Array, string]>([
    ['over the size limit', new Uint8Array(MAX_NOTE_FILE_BYTES + 1), 'This file is too big to be a Quillet file.'],
    ['no bytes', new Uint8Array(0), 'This is not a Quillet file (it could not be opened as one).'],
    ['text', strToU8('{"notes": []}'), 'This is not a Quillet file (it could not be opened as one).'],
    [
      'an unsupported method',
      (() => {
        const bytes = archive({ 'manifest.json': MANIFEST });
        bytes[8] = 99; // local header
        bytes[bytes.length - 22 - 46 - 'manifest.json'.length + 10] = 99; // central header
        return bytes;
      })(),
      'This is not a Quillet file (it could not be opened as one).',
    ],
    ['no manifest', archive({ 'notes.json': { notes: [] } }), 'This is not a Quillet file (manifest is missing).'],
    ['a broken manifest', withManifest('{"format":'), 'This Quillet file is damaged (its manifest is unreadable).'],
    ['an empty manifest', withManifest(''), 'This Quillet file is damaged (its manifest is unreadable).'],
    ['a manifest array', withManifest([]), 'This is not a Quillet file.'],
    ['a null manifest', withManifest(null), 'This is not a Quillet file.'],
    ['another format', withManifest({ ...MANIFEST, format: 'Quillet' }), 'This is not a Quillet file.'],
    ['no version', withManifest({ format: 'quillet' }), 'This Quillet file has no valid version.'],
    ['version as text', withManifest({ ...MANIFEST, version: '1' }), 'This Quillet file has no valid version.'],
    ['version 0.5', withManifest({ ...MANIFEST, version: 0.5 }), 'This Quillet file has no valid version.'],
    ['version 1.5', withManifest({ ...MANIFEST, version: 1.5 }), newer(' (0.1.4)')],
    [
      'version 2, long app',
      withManifest({ ...MANIFEST, version: 2, appVersion: `0.1.4-${'y'.repeat(19)}` }),
      newer(` (0.1.4-${'y'.repeat(14)})`),
    ],
    ['version 2, no app', withManifest({ format: 'quillet', version: 2 }), newer('')],
    ['version 2, empty app', withManifest({ ...MANIFEST, version: 2, appVersion: '' }), newer('')],
    ['version 2, app number', withManifest({ ...MANIFEST, version: 2, appVersion: 7 }), newer(' (7)')],
    // A key named toString must not stop the message from being made.
    [
      'version 2, app object',
      withManifest({ ...MANIFEST, version: 2, appVersion: { toString: 1 } }),
      newer(' ([object Object])'),
    ],
    ['version 2, no notes', archive({ 'manifest.json': { ...MANIFEST, version: 2 } }), newer(' (0.1.4)')],
    ['no notes entry', archive({ 'manifest.json': MANIFEST }), 'This Quillet file is damaged (the notes are missing).'],
    ['broken notes', withManifest(MANIFEST, '{"notes":[}'), 'This Quillet file is damaged (the notes are unreadable).'],
    ['empty notes entry', withManifest(MANIFEST, ''), 'This Quillet file is damaged (the notes are unreadable).'],
    ['notes null', withManifest(MANIFEST, null), 'This Quillet file is damaged (no notes list).'],
    ['notes a bare list', withManifest(MANIFEST, [{ id: 'a' }]), 'This Quillet file is damaged (no notes list).'],
    ['notes an object', withManifest(MANIFEST, { notes: { 0: {} } }), 'This Quillet file is damaged (no notes list).'],
    ['an empty list', withManifest(MANIFEST, { notes: [] }), 'This Quillet file has no notes in it.'],
    [
      '5,001 notes',
      withManifest(MANIFEST, { notes: Array.from({ length: 5001 }, (_, i) => ({ id: `n${i}` })) }),
      'This Quillet file has too many notes.',
    ],
    [
      'a bad third note',
      withManifest(MANIFEST, { notes: [{ id: 'a' }, { id: 'b' }, { id: 'c', html: 1 }, { id: '' }] }),
      'note 3: text is not valid.',
    ],
  ])('refuses %s', (_name, bytes, message) => {
    const call = () => parseNoteFile(bytes);
    expect(call).toThrow(NoteFileError);
    expect(call).toThrow(new NoteFileError(message));
  });

  it('reads back what buildNoteFile wrote', () => {
    const notes = [
      note('a', { html: '<p>Ünïcode ✓ 😀</p>', tags: ['trip'], color: 'slate', pinned: true }),
      note('b', {
        checklist: [{ id: 'c1', text: ' milk ', done: true }],
        strokes: [{ color: '#123456', size: 3, points: [[1, 2, 0.5], [3.25, 4, 1]] }],
      }),
    ];
    const parsed = parseNoteFile(buildNoteFile(notes, '#trip', 99));
    expect(parsed.notes).toEqual(notes);
    expect(parsed.manifest).toEqual({ ...MANIFEST, createdAt: 99, kind: 'board', noteCount: 2, title: '#trip' });
  });

  it('keeps every manifest key, ignores other entries and accepts a newer minor', () => {
    const manifest = { format: 'quillet', version: 1, minor: 7, kind: 'whatever', future: { a: 1 } };
    const bytes = archive({
      'manifest.json': `\ufeff${JSON.stringify(manifest)}`,
      'notes.json': { notes: [{ id: 'a', color: 'teal' }] },
      'images/x.png': 'binary',
    });
    const parsed = parseNoteFile(bytes);
    expect(parsed.manifest).toEqual(manifest);
    expect(parsed.notes.map((n) => [n.id, n.color])).toEqual([['a', 'sun']]);
  });

  it('reads 5,000 notes', () => {
    const notes = Array.from({ length: 5000 }, (_, i) => ({ id: `n${i}` }));
    expect(parseNoteFile(withManifest(MANIFEST, { notes })).notes).toHaveLength(5000);
  });
});
