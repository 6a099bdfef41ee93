// The lazily loaded host modules against a fake bridge: what goes on the wire and what comes back.
import { afterEach, describe, expect, it } from 'vitest';

import { LogicalSize, PhysicalPosition, PhysicalSize } from './dpi';
import { openFileDialog, saveFileDialog } from './dialog';
import { emit, emitTo, listen, once } from './event';
import { installFakeBridge } from './testing/fakeBridge';
import { NO_HOST_ERROR } from './index';
import { openInBrowser } from './opener';
import { currentHostWindow, getAllMonitors } from './window';

afterEach(() => {
  delete window.hostBridge;
});

const win = currentHostWindow();
const quilletFilter = [{ name: 'Quillet notes', extensions: ['quillet'] }];

interface CommandCase {
  call: () => Promise<unknown>;
  cmd: string;
  args?: Record<string, unknown>;
  answer?: unknown;
  result?: unknown;
}

const COMMANDS: Record<string, CommandCase> = {
  emit: {
    call: () => emit('notes-changed', 'w1'),
    cmd: 'plugin:event|emit',
    args: { event: 'notes-changed', payload: 'w1' },
  },
  'emit without payload': { call: () => emit('ping'), cmd: 'plugin:event|emit', args: { event: 'ping' } },
  emitTo: {
    call: () => emitTo('note-a1', 'app-open-path', ['/tmp/a.quillet']),
    cmd: 'plugin:event|emit_to',
    args: { target: 'note-a1', event: 'app-open-path', payload: ['/tmp/a.quillet'] },
  },
  getOuterPosition: {
    call: () => win.getOuterPosition(),
    cmd: 'plugin:window|outer_position',
    answer: { x: -1920, y: 40 },
    result: new PhysicalPosition(-1920, 40),
  },
  getInnerPosition: {
    call: () => win.getInnerPosition(),
    cmd: 'plugin:window|inner_position',
    answer: { x: 10, y: 70 },
    result: new PhysicalPosition(10, 70),
  },
  getInnerSize: {
    call: () => win.getInnerSize(),
    cmd: 'plugin:window|inner_size',
    answer: { width: 640, height: 680 },
    result: new PhysicalSize(640, 680),
  },
  getOuterSize: {
    call: () => win.getOuterSize(),
    cmd: 'plugin:window|outer_size',
    answer: { width: 644, height: 712 },
    result: new PhysicalSize(644, 712),
  },
  getScaleFactor: { call: () => win.getScaleFactor(), cmd: 'plugin:window|scale_factor', answer: 1.5, result: 1.5 },
  'setInnerSize logical': {
    call: () => win.setInnerSize(new LogicalSize(320, 44)),
    cmd: 'plugin:window|set_size',
    args: { width: 320, height: 44, unit: 'logical' },
  },
  'setInnerSize physical': {
    call: () => win.setInnerSize(new PhysicalSize(640, 88)),
    cmd: 'plugin:window|set_size',
    args: { width: 640, height: 88, unit: 'physical' },
  },
  setAlwaysOnTop: {
    call: () => win.setAlwaysOnTop(true),
    cmd: 'plugin:window|set_always_on_top',
    args: { value: true },
  },
  setFocus: { call: () => win.setFocus(), cmd: 'plugin:window|set_focus' },
  setTitle: { call: () => win.setTitle('Groceries'), cmd: 'plugin:window|set_title', args: { title: 'Groceries' } },
  minimize: { call: () => win.minimize(), cmd: 'plugin:window|minimize' },
  closeWindow: { call: () => win.closeWindow(), cmd: 'plugin:window|close' },
  destroy: { call: () => win.destroy(), cmd: 'plugin:window|destroy' },
  startDragging: { call: () => win.startDragging(), cmd: 'plugin:window|start_dragging' },
  toggleMaximize: { call: () => win.toggleMaximize(), cmd: 'plugin:window|internal_toggle_maximize' },
  'openFileDialog one file': {
    call: () => openFileDialog({ multiple: false, filters: quilletFilter }),
    cmd: 'plugin:dialog|open',
    args: { multiple: false, filters: quilletFilter },
    answer: '/home/ann/a.quillet',
    result: '/home/ann/a.quillet',
  },
  'openFileDialog every option': {
    call: () =>
      openFileDialog({ title: 'Import', defaultPath: '/home/ann', filters: [], multiple: true, directory: false }),
    cmd: 'plugin:dialog|open',
    args: { title: 'Import', defaultPath: '/home/ann', filters: [], multiple: true, directory: false },
    answer: ['/home/ann/a.quillet', '/home/ann/b.quillet'],
    result: ['/home/ann/a.quillet', '/home/ann/b.quillet'],
  },
  'openFileDialog cancelled': { call: () => openFileDialog(), cmd: 'plugin:dialog|open', args: {}, result: null },
  saveFileDialog: {
    call: () => saveFileDialog({ title: undefined, defaultPath: 'Groceries.quillet', filters: quilletFilter }),
    cmd: 'plugin:dialog|save',
    args: { defaultPath: 'Groceries.quillet', filters: quilletFilter },
    answer: '/home/ann/Groceries.quillet',
    result: '/home/ann/Groceries.quillet',
  },
  openInBrowser: {
    call: () => openInBrowser('https://example.org/quillet?a=1&b=2'),
    cmd: 'plugin:opener|open_url',
    args: { url: 'https://example.org/quillet?a=1&b=2' },
  },
};

describe('host module commands', () => {
  it.each(Object.entries(COMMANDS))('%s', async (_name, { call, cmd, args, answer = null, result }) => {
    const bridge = installFakeBridge(async () => answer);
    await expect(call()).resolves.toStrictEqual(result);
    expect(bridge.invoke).toHaveBeenCalledTimes(1);
    expect(bridge.invoke).toHaveBeenCalledWith(cmd, args, undefined);
  });

  it.each(Object.entries(COMMANDS))('%s passes the host error text through', async (_name, { call }) => {
    installFakeBridge(() => Promise.reject('Window not found'));
    await expect(call()).rejects.toBe('Window not found');
  });

  it.each([
    ...Object.entries(COMMANDS).map(([name, { call }]) => [name, call] as const),
    ['listen', () => listen('notes-changed', () => undefined)],
    ['once', () => once('notes-changed', () => undefined)],
    ['onWindowMoved', () => win.onWindowMoved(() => undefined)],
    ['getAllMonitors', () => getAllMonitors()],
  ] as const)('%s rejects without the host', async (_name, call) => {
    await expect(call()).rejects.toBe(NO_HOST_ERROR);
  });
});
