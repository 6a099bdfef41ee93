import { strFromU8, unzipSync } from 'fflate';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { installFakeBridge, type FakeBridge } from '../host/testing/fakeBridge';
import { createNote } from '../notes/model';
import { NoteFileError } from './noteFileError';
import { exportNotesFile, pickNoteFile, readNoteFileAt, takePendingOpen } from './noteFileHost';

const notes = [createNote({ id: 'a', html: 'hello' })];
const SAVE = 'plugin:dialog|save';
const OPEN = 'plugin:dialog|open';
const FILTER = { name: 'Quillet notes', extensions: ['quillet'] };

// Answers the dialogs and file commands from a table; a command missing from it fails.
function host(answers: Record<string, (args: unknown) => unknown>): FakeBridge {
  return installFakeBridge(async (cmd, args) => {
    const answer = answers[cmd];
    if (!answer) throw `unexpected command ${cmd}`;
    return answer(args);
  });
}

const calls = (bridge: FakeBridge) => vi.mocked(bridge.invoke).mock.calls;

afterEach(() => {
  delete window.hostBridge;
  vi.restoreAllMocks();
});

describe('exportNotesFile with the host', () => {
  it.each([
    ['/home/a/Trip', '/home/a/Trip.quillet', '%2Fhome%2Fa%2FTrip.quillet'],
    ['/home/a/T.QUILLET', '/home/a/T.QUILLET', '%2Fhome%2Fa%2FT.QUILLET'],
    ['/home/a/x.quillet.txt', '/home/a/x.quillet.txt.quillet', '%2Fhome%2Fa%2Fx.quillet.txt.quillet'],
    ["/home/a/né & (1)!*'~", "/home/a/né & (1)!*'~.quillet", "%2Fhome%2Fa%2Fn%C3%A9%20%26%20(1)!*'~.quillet"],
  ])('saves to the chosen %j', async (chosen, path, header) => {
    const bridge = host({ [SAVE]: () => chosen, write_file_bytes: () => null });
    await expect(exportNotesFile(notes, 'Trip / plan', '#trip')).resolves.toBe(path);
    const [save, write] = calls(bridge);
    expect(save!.slice(0, 2)).toEqual([SAVE, { defaultPath: 'Trip plan.quillet', filters: [FILTER] }]);
    expect(write![0]).toBe('write_file_bytes');
    expect(write![2]).toEqual({ headers: { 'x-path': header } });
    const bytes = write![1] as Uint8Array;
    expect(bytes).toBeInstanceOf(Uint8Array);
    expect(JSON.parse(strFromU8(unzipSync(bytes)['manifest.json']!)).title).toBe('#trip');
  });

  it('writes nothing when the dialog is cancelled', async () => {
    const bridge = host({ [SAVE]: () => null });
    await expect(exportNotesFile(notes, 'x')).resolves.toBeNull();
    expect(calls(bridge).map(([cmd]) => cmd)).toEqual([SAVE]);
  });

  it('refuses an empty list before any dialog', async () => {
    const bridge = host({});
    await expect(exportNotesFile([], 'x')).rejects.toEqual(new NoteFileError('There are no notes to export.'));
    expect(calls(bridge)).toEqual([]);
  });

  it('passes the write failure text through', async () => {
    const failure = 'Could not write /ro/x.quillet: Permission denied';
    host({
      [SAVE]: () => '/ro/x',
      write_file_bytes: () => Promise.reject(failure),
    });
    await expect(exportNotesFile(notes, 'x')).rejects.toBe(failure);
  });
});

describe('reading files with the host', () => {
  it('reads a path into an opened file', async () => {
    const bridge = host({ read_file_bytes: () => new Uint8Array([80, 75, 3]).buffer });
    await expect(readNoteFileAt('/home/a/My notes.quillet')).resolves.toEqual({
      name: 'My notes.quillet',
      bytes: new Uint8Array([80, 75, 3]),
    });
    expect(calls(bridge)).toEqual([['read_file_bytes', { path: '/home/a/My notes.quillet' }, undefined]]);
  });

  it('passes the read failure text through', async () => {
    host({ read_file_bytes: () => Promise.reject('This file is too big to be a Quillet file.') });
    await expect(readNoteFileAt('/x.quillet')).rejects.toBe('This file is too big to be a Quillet file.');
  });

  it.each<[string, unknown, object | null]>([
    ['a cancelled dialog', null, null],
    ['a list of paths', ['/a.quillet'], null],
    ['one path', '/home/a/b.quillet', { name: 'b.quillet', bytes: new Uint8Array([1]) }],
  ])('picks from %s', async (_name, chosen, expected) => {
    const bridge = host({ [OPEN]: () => chosen, read_file_bytes: () => new Uint8Array([1]).buffer });
    await expect(pickNoteFile()).resolves.toEqual(expected);
    expect(calls(bridge)[0]!.slice(0, 2)).toEqual([OPEN, { multiple: false, filters: [FILTER] }]);
  });

  it('takes the pending paths', async () => {
    host({ take_pending_open: () => ['/a.quillet', '/a.quillet'] });
    await expect(takePendingOpen()).resolves.toEqual(['/a.quillet', '/a.quillet']);
  });
});

describe('without the host', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it('has nothing pending', async () => {
    await expect(takePendingOpen()).resolves.toEqual([]);
  });

  // The chooser is answered by the event the browser sends; the file input is gone afterwards.
  it.each(['cancel', 'change'])('picks nothing on %s without a file', async (event) => {
    vi.spyOn(HTMLInputElement.prototype, 'click').mockImplementation(function (this: HTMLInputElement) {
      expect([this.type, this.accept, this.isConnected]).toEqual(['file', '.quillet', true]);
      this.dispatchEvent(new Event(event));
    });
    await expect(pickNoteFile()).resolves.toBeNull();
    expect(document.querySelectorAll('input')).toHaveLength(0);
  });

  it('downloads the file under the suggested name and revokes the address later', async () => {
    const created = vi.spyOn(URL, 'createObjectURL').mockReturnValue('blob:x');
    const revoked = vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => undefined);
    const clicked: HTMLAnchorElement[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push(this);
    });
    await expect(exportNotesFile(notes, '  ')).resolves.toBe('Quillet notes.quillet');
    expect((created.mock.calls[0]![0] as Blob).type).toBe('application/zip');
    expect(clicked.map((link) => [link.href, link.download, link.isConnected])).toEqual([
      ['blob:x', 'Quillet notes.quillet', false],
    ]);
    vi.advanceTimersByTime(1999);
    expect(revoked).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(revoked).toHaveBeenCalledWith('blob:x');
  });
});
