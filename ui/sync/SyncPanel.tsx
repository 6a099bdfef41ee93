// The sync section of the account dialog: where sync stands, and the switch for this computer.
import { useEffect, useState } from 'react';

import type { NotesSyncEngine } from './engine';
import { panelDetail, panelHeading, panelNotes, SYNC_TOGGLE_TEXT } from './syncLabels';
import type { SyncInfo } from './types';

// Renders again this often so that what the panel shows does not go stale while it stays open.
const SYNC_PANEL_REFRESH_MS = 30_000;

export interface SyncPanelProps {
  engine: Pick<NotesSyncEngine, 'setEnabled'>;
  info: SyncInfo;
}

export function SyncPanel({ engine, info }: SyncPanelProps) {
  const [, setTick] = useState(0);
  useEffect(() => {
    const timer = setInterval(() => setTick((tick) => tick + 1), SYNC_PANEL_REFRESH_MS);
    return () => clearInterval(timer);
  }, []);

  return (
    <div className="sync-panel">
      <p>
        <strong>{panelHeading(info)}</strong> {panelDetail(info)}
      </p>
      {panelNotes(info).map((line, index) => (
        <p key={index} className="vt-account-meta">
          {line}
        </p>
      ))}
      <label className="sync-toggle">
        <input type="checkbox" checked={info.enabled} onChange={(event) => void engine.setEnabled(event.target.checked)} />
        {SYNC_TOGGLE_TEXT}
      </label>
    </div>
  );
}
