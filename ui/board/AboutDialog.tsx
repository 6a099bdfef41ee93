import { useRef } from 'react';

import { openExternalUrl } from '../account/openExternal';
import {
  ABOUT_COPYRIGHT,
  ABOUT_FAMILY_LINE,
  ABOUT_MADE_BY,
  APP_NAME,
  APP_VERSION,
  PUBLISHER_SITE_LABEL,
  PUBLISHER_SITE_URL,
} from '../shell/shell';
import { Modal } from './Modal';

export interface AboutDialogProps {
  onClose: () => void;
}

export function AboutDialog({ onClose }: AboutDialogProps) {
  const close = useRef<HTMLButtonElement>(null);
  return (
    <Modal role="dialog" labelledBy="about-title" first={close} onClose={onClose}>
      <img src="/quillet-icon.png" width={56} height={56} alt="" />
      <h2 id="about-title">{APP_NAME}</h2>
      <p className="muted">Version {APP_VERSION}</p>
      <p>{ABOUT_MADE_BY}</p>
      <p className="muted">{ABOUT_FAMILY_LINE}</p>
      <p className="strong">{ABOUT_COPYRIGHT}</p>
      <p>
        <button type="button" className="link-btn" onClick={() => void openExternalUrl(PUBLISHER_SITE_URL)}>
          {PUBLISHER_SITE_LABEL}
        </button>
      </p>
      <button ref={close} type="button" className="btn" onClick={onClose}>
        Close
      </button>
    </Modal>
  );
}
