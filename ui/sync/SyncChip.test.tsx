import { cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { SyncChip } from './SyncChip';
import { syncInfo as info } from './testing/sampleSyncInfo';
import type { SyncInfo } from './types';

afterEach(cleanup);

function renderChip(shown: SyncInfo, onClick = () => undefined) {
  render(<SyncChip info={shown} onClick={onClick} />);
  return document.querySelector<HTMLButtonElement>('button');
}

describe('SyncChip', () => {
  it('renders nothing while signed out', () => {
    expect(renderChip(info('signed-out', { pending: 2, message: 'x' }))).toBeNull();
    expect(document.body.innerHTML).toBe('<div></div>');
  });

  it.each([
    ['needs-setup', 'Finish sync setup'],
    ['off', 'Sync off'],
    ['synced', 'Synced'],
    ['syncing', 'Syncing…'],
    ['offline', 'Offline'],
    ['error', 'Sync problem'],
  ] as const)('shows %s as "%s"', (status, label) => {
    const chip = renderChip(info(status))!;
    expect(chip.className).toBe(`sync-chip sync-${status}`);
    expect(chip.getAttribute('aria-label')).toBe(`Notes sync: ${label}`);
    expect(chip.textContent).toBe(label);
    const dot = chip.firstElementChild!;
    expect([dot.tagName, dot.className, dot.getAttribute('aria-hidden')]).toEqual(['SPAN', 'sync-dot', 'true']);
  });

  it.each([
    ['needs-setup', 3, 'Finish sync setup · 3 waiting'],
    ['offline', 1, 'Offline · 1 waiting'],
    ['error', 0, 'Sync problem'],
    ['syncing', 4, 'Syncing…'],
    ['synced', 4, 'Synced'],
  ] as const)('%s with %i pending reads "%s"', (status, pending, text) => {
    const chip = renderChip(info(status, { pending }))!;
    expect(chip.textContent).toBe(text);
    expect(chip.getAttribute('aria-label')).not.toContain('waiting');
  });

  it('carries the message as its tooltip, else the default', () => {
    expect(renderChip(info('error', { message: 'The sync server had a problem. Trying again soon.' }))!.title).toBe(
      'The sync server had a problem. Trying again soon.',
    );
    cleanup();
    expect(renderChip(info('error'))!.title).toBe('Notes sync (end-to-end encrypted)');
  });

  it('calls onClick on a click', () => {
    const onClick = vi.fn();
    fireEvent.click(renderChip(info('synced'), onClick)!);
    expect(onClick).toHaveBeenCalledTimes(1);
  });
});
