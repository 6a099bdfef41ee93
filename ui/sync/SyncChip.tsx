// The pill in the board's header that tells how notes sync stands; a click opens the account dialog.
import { chipPendingText, chipTitle, SYNC_STATUS_LABELS } from './syncLabels';
import type { SyncInfo } from './types';

export interface SyncChipProps {
  info: SyncInfo;
  onClick: () => void;
}

export function SyncChip({ info, onClick }: SyncChipProps) {
  if (info.status === 'signed-out') return null;
  const label = SYNC_STATUS_LABELS[info.status];
  return (
    <button
      type="button"
      className={`sync-chip sync-${info.status}`}
      title={chipTitle(info)}
      aria-label={`Notes sync: ${label}`}
      onClick={onClick}
    >
      <span className="sync-dot" aria-hidden="true" />
      {label}
      {chipPendingText(info)}
    </button>
  );
}
