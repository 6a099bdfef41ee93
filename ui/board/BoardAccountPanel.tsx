// The account dialog as the board shows it, with the sync panel inside when the page syncs notes.
import { AccountPanel } from '../account/AccountPanel';
import { getNotesSyncEngine } from '../sync/pageEngine';
import { SyncPanel } from '../sync/SyncPanel';
import type { SyncInfo } from '../sync/types';

const BOARD_ACCOUNT_TEXTS = {
  appName: 'Quillet',
  syncs: 'your notes (text, checklists, tags, colours and ink)',
  staysLocal:
    'Everything is encrypted on this computer before it is sent. Window positions stay on each computer. Signed out, your notes never leave this computer.',
};

export interface BoardAccountPanelProps {
  info: SyncInfo;
  onClose: () => void;
}

export function BoardAccountPanel({ info, onClose }: BoardAccountPanelProps) {
  const engine = getNotesSyncEngine();
  if (!engine) return <AccountPanel {...BOARD_ACCOUNT_TEXTS} onClose={onClose} />;
  return (
    <AccountPanel
      {...BOARD_ACCOUNT_TEXTS}
      onClose={onClose}
      extra={<SyncPanel engine={engine} info={info} />}
      onSyncNow={() => engine.syncNow(true)}
    />
  );
}
