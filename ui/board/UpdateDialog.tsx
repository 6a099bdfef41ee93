import { useEffect, useRef, useState } from 'react';

import { checkForUpdate, hasNativeHost, installUpdate, restartApp } from '../host';
import type { UpdateInfo, UpdateProgress } from '../host';
import { APP_NAME } from '../shell/shell';
import { Modal } from './Modal';
import { updateErrorText } from './updateErrorText';

export interface UpdateDialogProps {
  onBeforeRelaunch?: () => boolean | Promise<boolean>;
}

function progressStatus(progress: UpdateProgress): string {
  return progress.event === 'Finished' ? 'Installing…' : 'Downloading…';
}

export function UpdateDialog({ onBeforeRelaunch }: UpdateDialogProps) {
  const [update, setUpdate] = useState<UpdateInfo | null>(null);
  const [installing, setInstalling] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [status, setStatus] = useState<string | null>(null);
  // The offer comes unasked, perhaps while the user types: a stray Enter puts it off rather than restart.
  const later = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    if (!hasNativeHost()) return;
    let mounted = true;
    checkForUpdate().then(
      (found) => {
        if (mounted && found) setUpdate(found);
      },
      // A failed check stays silent: the offer is optional.
      () => undefined,
    );
    return () => {
      mounted = false;
    };
  }, []);

  if (!update) return null;

  const install = async () => {
    setInstalling(true);
    setError(null);
    try {
      await installUpdate(update, (progress) => setStatus(progressStatus(progress)));
      setStatus('Restarting…');
      if (onBeforeRelaunch && !(await onBeforeRelaunch())) {
        setInstalling(false);
        setStatus(null);
        return;
      }
      await restartApp();
    } catch (failure) {
      setInstalling(false);
      setStatus(null);
      setError(updateErrorText(failure));
      console.error('Update install failed:', failure);
    }
  };

  return (
    // Neither the backdrop nor Escape puts the offer off.
    <Modal role="dialog" labelledBy="update-title" first={later}>
      <h2 id="update-title">Update available</h2>
      <p>
        {APP_NAME} {update.version} is ready to install.
      </p>
      {update.body ? <p className="muted">{update.body}</p> : null}
      {status !== null ? <p>{status}</p> : null}
      {error !== null ? <p className="update-error">{error}</p> : null}
      <div className="update-actions">
        <button type="button" className="btn" disabled={installing} onClick={() => void install()}>
          {installing ? 'Installing…' : 'Install update'}
        </button>
        {installing ? null : (
          <button ref={later} type="button" className="btn" onClick={() => setUpdate(null)}>
            Later
          </button>
        )}
      </div>
    </Modal>
  );
}
